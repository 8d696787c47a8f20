#pragma once

#include "Components/Document/DocumentHost.h"

// The JSON tool's window: panels, alerts and the pasteboard (the shared document host).
using JSONDocumentHost = DocumentHost;
