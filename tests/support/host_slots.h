// The host table as the authoring application fills it, from a test host's
// callbacks: the host object in its slot, then each service. Host provides
// the callbacks as static members with the services' signatures.
#pragma once

#include "host/host_environment.h"

namespace swfgen::testing {

template <class Host>
void FillHostSlots(void** slots, Host* host) {
  slots[host_slot::kHostLibrary] = host;
  slots[host_slot::kRegisterNative] = reinterpret_cast<void*>(&Host::Register);
  slots[host_slot::kToText] = reinterpret_cast<void*>(&Host::ToText);
  slots[host_slot::kToInt32] = reinterpret_cast<void*>(&Host::ToInt32);
  // A flag converts as an integer does.
  slots[host_slot::kToFlag] = reinterpret_cast<void*>(&Host::ToInt32);
  slots[host_slot::kToObjectRef] = reinterpret_cast<void*>(&Host::ToObjectRef);
  slots[host_slot::kMakeArray] = reinterpret_cast<void*>(&Host::MakeArray);
  slots[host_slot::kArrayCount] = reinterpret_cast<void*>(&Host::ArrayCount);
  slots[host_slot::kReadItem] = reinterpret_cast<void*>(&Host::ReadItem);
  slots[host_slot::kWriteItem] = reinterpret_cast<void*>(&Host::WriteItem);
  slots[host_slot::kRaiseMessage] = reinterpret_cast<void*>(&Host::Raise);
}

}  // namespace swfgen::testing
