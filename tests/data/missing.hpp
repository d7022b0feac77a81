// A check whose tool or input is missing skips, except in a build configured with
// QUORVEL_REQUIRE_CHECKS=ON (scripts/test), where it fails and says what is missing.
#pragma once
#include <gtest/gtest.h>

#ifdef QV_REQUIRE_CHECKS
#define QV_MISSING(what) FAIL() << what << " (missing tools and inputs fail this build: QUORVEL_REQUIRE_CHECKS)"
#else
#define QV_MISSING(what) GTEST_SKIP() << what
#endif
