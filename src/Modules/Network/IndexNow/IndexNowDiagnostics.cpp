#include "Modules/Network/IndexNow/IndexNowDiagnostics.h"

Q_LOGGING_CATEGORY(lcIndexNow, "brindlex.indexnow")
