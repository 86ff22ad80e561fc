// What the benchmark programs include on top of the common headers.
#pragma once
#include "pch/CommonHeaders.h"

#include <benchmark/benchmark.h>
