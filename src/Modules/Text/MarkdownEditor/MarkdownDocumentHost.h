#pragma once

#include "Components/Document/DocumentHost.h"

// The Markdown editor's window: panels and alerts (the shared document host).
using MarkdownDocumentHost = DocumentHost;
