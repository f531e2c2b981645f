#pragma once
// Everything of the UI in one include.
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/eventtrigger.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layoutgroup.h"
#include "platform/ui/recttransform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "platform/ui/uisystem.h"
