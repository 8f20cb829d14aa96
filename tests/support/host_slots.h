// The host table as the authoring application fills it, from a test host's
// callbacks: the host object in its slot, then each service. Host provides
// the callbacks as static members with the services' signatures.
#pragma once

#include "host/host_environment.h"

namespace swfgen::testing {

template <class Host>
void FillHostSlots(void** slots, Host* host) {
  slots[hostLibrary] = host;
  slots[registerNative] = reinterpret_cast<void*>(&Host::Register);
  slots[toText] = reinterpret_cast<void*>(&Host::ToText);
  slots[toInt32] = reinterpret_cast<void*>(&Host::ToInt32);
  // A flag converts as an integer does.
  slots[toFlag] = reinterpret_cast<void*>(&Host::ToInt32);
  slots[toObjectRef] = reinterpret_cast<void*>(&Host::ToObjectRef);
  slots[makeArray] = reinterpret_cast<void*>(&Host::MakeArray);
  slots[arrayCount] = reinterpret_cast<void*>(&Host::ArrayCount);
  slots[readItem] = reinterpret_cast<void*>(&Host::ReadItem);
  slots[writeItem] = reinterpret_cast<void*>(&Host::WriteItem);
  slots[raiseMessage] = reinterpret_cast<void*>(&Host::Raise);
}

}  // namespace swfgen::testing
