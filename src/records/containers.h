#pragma once
// The checked containers live in core/; this name stays for older includes.
#include "core/containers.h"
