#pragma once
// Everything of the engine core in one include.
#include "platform/core/behaviour.h"
#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/event.h"
#include "platform/core/gameobject.h"
#include "platform/core/log.h"
#include "platform/core/mathutil.h"
#include "platform/core/object.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
