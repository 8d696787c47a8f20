#pragma once
// Precompiled for every view test: the headless tests' headers and the widgets they drive.
#ifdef __cplusplus
#include "pch_test_core.h"
#include "pch_ui.h"
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#endif
