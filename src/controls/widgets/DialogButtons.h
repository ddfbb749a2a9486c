#pragma once

#include <QString>

class QPushButton;
class QWidget;

// The strip along the foot of a small dialog ("Buttons"): the confirm button
// ("cmdConfirm", with the given caption) and "&Cancel" ("cmdCancel") at its right. The dialog
// connects them.
QWidget* DialogButtons(QWidget* dialog, const QString& confirmCaption, QPushButton*& confirm, QPushButton*& cancel);
