// Faults injected into saves through the save steps' seam
// (io/save_steps.h), for the tests of everything that writes files.
#pragma once

#include <map>
#include <utility>
#include <vector>

#include "io/save_steps.h"

namespace swfgen::testing {

// Faults by step and by the attempt at it (0 for the first), or for every
// attempt at a step; records the steps as they are asked for.
class ScriptedFaults final : public SaveFaults {
 public:
  ScriptedFaults() : previous_(SetSaveFaults(this)) {}
  ~ScriptedFaults() { SetSaveFaults(previous_); }

  StepFault Before(SaveStep step) override {
    steps.push_back(step);
    const int attempt = attempts_[step]++;
    if (auto it = once.find({step, attempt}); it != once.end())
      return it->second;
    if (auto it = always.find(step); it != always.end()) return it->second;
    return {};
  }

  std::map<std::pair<SaveStep, int>, StepFault> once;
  std::map<SaveStep, StepFault> always;
  std::vector<SaveStep> steps;

 private:
  SaveFaults* previous_;
  std::map<SaveStep, int> attempts_;
};

}  // namespace swfgen::testing
