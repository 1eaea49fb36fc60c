#pragma once

#include "images/commun/format.h"
