// What the test programs include on top of the common headers.
#pragma once
#include "pch/CommonHeaders.h"

#include <QTemporaryDir>
#include <QtTest/QTest>
#include <gtest/gtest.h>
