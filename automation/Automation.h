// SPDX-FileCopyrightText: 2026 Zask maintainers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The whole automation layer for clients and servers alike.
#include "Bstr.h"
#include "Dispatch.h"
#include "DispatchObject.h"
#include "Guid.h"
#include "Runtime.h"
#include "ServerModule.h"
#include "SystemMessage.h"
#include "Types.h"
#include "Unknown.h"
#include "Variant.h"
