/*
 * A process-wide atomic pointer, swapped by SetSaveFaults and read before a save step, decides
 * whether that step meets a fault.
 */
#include "io/save_steps.h"

#include <atomic>

namespace swfgen {

namespace {

std::atomic<SaveFaults*> installedFaults{nullptr};

}  // namespace

SaveFaults* SetSaveFaults(SaveFaults* faults) {
  return installedFaults.exchange(faults);
}

StepFault FaultBefore(SaveStep step) {
  SaveFaults* faults = installedFaults.load(std::memory_order_relaxed);
  return faults == nullptr ? StepFault{} : faults->Before(step);
}

}  // namespace swfgen
