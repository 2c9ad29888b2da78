#pragma once

// The scene SDK: include this one header to get all of it.
#include "zorsdk/KString.h"
#include "zorsdk/KZorClassId.h"
#include "zorsdk/KZorDataType.h"
#include "zorsdk/KZorDocument.h"
#include "zorsdk/KZorImplementation.h"
#include "zorsdk/KZorLayer.h"
#include "zorsdk/KZorNode.h"
#include "zorsdk/KZorObject.h"
#include "zorsdk/KZorProperty.h"
#include "zorsdk/KZorQuery.h"
#include "zorsdk/KZorSdkManager.h"
#include "zorsdk/KZorShading.h"
#include "zorsdk/KZorTypes.h"
