#pragma once
// Precompiled for every headless test: GoogleTest and the Qt and standard headers most tests
// share. Qt Test stays out: its per-folder build and source directory definitions would make
// the compiler refuse one shared header.
#ifdef __cplusplus
#include "pch_core.h"
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QUuid>
#include <chrono>
#include <thread>
#endif
