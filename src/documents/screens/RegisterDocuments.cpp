#include "documents/screens/RegisterDocuments.h"

void RegisterDocuments()
{
}
