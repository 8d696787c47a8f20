#include "Modules/Graphics/ColorTools/ColorPickerManager.h"
