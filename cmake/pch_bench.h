#pragma once
// Precompiled for every benchmark: Google Benchmark and the libraries' common headers.
#ifdef __cplusplus
#include "pch_core.h"
#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#endif
