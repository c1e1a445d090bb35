#include "platform/db/Rows.h"
#include "refresh/Rules.h"

// Step 7: the twenty style marks, judge by judge, each row from the column its letter names
// ("着地" is op, "アウトラン" is lp). An empty join (a judge table without a row) empties them all.
void ShowJudgesMarks(Board& board, const Rows& marks) {
  // clang-format off
  const struct {
    Control field;
    const char16_t* column;
  } kMarks[] = {
      {Control::eAA, u"AAP"}, {Control::eAO, u"AOP"}, {Control::eAL, u"ALP"}, {Control::eAT, u"ATP"},
      {Control::eBA, u"BAP"}, {Control::eBO, u"BOP"}, {Control::eBL, u"BLP"}, {Control::eBT, u"BTP"},
      {Control::eCA, u"CAP"}, {Control::eCO, u"COP"}, {Control::eCL, u"CLP"}, {Control::eCT, u"CTP"},
      {Control::eDA, u"DAP"}, {Control::eDO, u"DOP"}, {Control::eDL, u"DLP"}, {Control::eDT, u"DTP"},
      {Control::eEA, u"EAP"}, {Control::eEO, u"EOP"}, {Control::eEL, u"ELP"}, {Control::eET, u"ETP"},
  };
  // clang-format on
  for (const auto& mark : kMarks) board.setText(mark.field, marks.fieldText(QString::fromUtf16(mark.column)));
}
