// DefineButton2 (34) with its BUTTONRECORDs and BUTTONCONDACTIONs.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "swf/actions.h"
#include "swf/records.h"
#include "swf/tag.h"

namespace swfgen {

class SWFButtonCondAction {
 public:
  void AddAction(std::unique_ptr<SWFAction> action);
  // Numbers 1..9 (after reduction to 16 bits) set one condition bit.
  void SetCondition(int number);
  // A BUTTONCONDACTION that another one follows (CondActionSize set).
  void WriteEntry(SWFStream& stream) const;
  // The last BUTTONCONDACTION (CondActionSize 0).
  void WriteLastEntry(SWFStream& stream) const;

  uint16_t conditions = 0;
  std::vector<std::unique_ptr<SWFAction>> actions;
};

class SWFButtonRecord {
 public:
  SWFButtonRecord(uint8_t hitTest, uint8_t down, uint8_t over, uint8_t up,
                  uint16_t characterId, uint16_t depth,
                  std::unique_ptr<SWFMatrix> matrix,
                  std::unique_ptr<SWFColorTransform> cxform);
  virtual void Write(SWFStream& stream) const;
  virtual ~SWFButtonRecord() = default;

  uint8_t hitTest;
  uint8_t down;
  uint8_t over;
  uint8_t up;
  uint16_t depth;
  std::unique_ptr<SWFMatrix> matrix;
  std::unique_ptr<SWFColorTransform> cxform;
  uint16_t characterId;
};

class SWFDefineButton2 final : public SWFCharacter {
 public:
  explicit SWFDefineButton2(uint8_t flags) : flags_(flags) {}
  void AddRecord(std::unique_ptr<SWFButtonRecord> record);
  void AddCondAction(std::unique_ptr<SWFButtonCondAction> condAction);
  // A button without condition actions is written with ActionOffset 0,
  // the SWF form for "no actions".
  void Write(SWFStream& stream) const override;

 private:
  uint8_t flags_;
  // Declared first so that condition actions are destroyed before records.
  std::vector<std::unique_ptr<SWFButtonRecord>> records_;
  std::vector<std::unique_ptr<SWFButtonCondAction>> condActions_;
};

}  // namespace swfgen
