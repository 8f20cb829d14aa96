// Action records (NextFrame 0x04, Stop 0x07, GotoFrame 0x81) and the
// DoAction tag (12).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "swf/tag.h"

namespace swfgen {

class SWFAction {
 public:
  virtual ~SWFAction() = default;
  virtual void Write(SWFStream& stream) const = 0;
};

class SWFActionNextFrame final : public SWFAction {
 public:
  void Write(SWFStream& stream) const override;
};

class SWFActionStop final : public SWFAction {
 public:
  void Write(SWFStream& stream) const override;
};

class SWFActionGotoFrame final : public SWFAction {
 public:
  explicit SWFActionGotoFrame(uint16_t frame) : frame(frame) {}
  void Write(SWFStream& stream) const override;

  uint16_t frame;  // 0 is the first frame
};

class SWFDoAction final : public SWFTag {
 public:
  void AddAction(std::unique_ptr<SWFAction> action);
  void Write(SWFStream& stream) const override;

 private:
  std::vector<std::unique_ptr<SWFAction>> actions_;
};

}  // namespace swfgen
