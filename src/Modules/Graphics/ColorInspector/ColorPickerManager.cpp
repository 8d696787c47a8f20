#include "Modules/Graphics/ColorInspector/ColorPickerManager.h"
