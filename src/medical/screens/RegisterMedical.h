#pragma once

// Plugs the medical practice into the program quorvel-medical: the appointment book.
void RegisterMedical();
