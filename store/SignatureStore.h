#pragma once

#include "store/SignatureRecord.h"
#include "store/SortedPointerArray.h"

using SignatureStore = CSortedPointerArray<SignatureRecord>;
