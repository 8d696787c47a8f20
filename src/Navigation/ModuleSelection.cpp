#include "Navigation/ModuleSelection.h"
