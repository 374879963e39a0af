// Placeholder until this part lands.
#include "frontend/credits.h"
void credits() {}
