#pragma once
// Precompiled for brindlex_ui.
#ifdef __cplusplus
#include "pch_core.h"
#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>
#endif
