#pragma once

// Two moments of a meeting for the web tests, written as the results program writes them: an individual
// event's first round and a team event's second round, each with a jumper on the hill, the judges' marks,
// a rival ahead and the next jumper.

#include "data/CompetitionTables.h"
#include "support/CompetitionSchema.h"

namespace meeting {

inline void judges(CompetitionSchema& s, const char* air) {
  for (const char* table : competition::kJudgeTables)
    s.setOnly(table, tableRow({"sumi", "ap", "op", "lp", "tp"}, {"1", air, "17.5", "18.0", "53.5"}));
}

// Individual event 101, first round: bib 12 on the hill, bib 14 next.
inline void individualFirstRound(CompetitionSchema& s) {
  s.setOnly("hon", {{"hon", "1"}});
  s.setOnly("newzek", {{"tcode", "101"}, {"tstno", ""}, {"nzek", "12"}, {"sumi", ""}});
  // clang-format off
  const auto race = {"tcode", "zek", "code", "name",      "namek",          "namee",         "syozoku",     "class1", "st1", "speed1", "dist1", "distp1", "h1t",  "totalp1"};
  s.insert("race", tableRow(race, {"101",   "11",  "100011", "木村 一郎", "キムラ イチロウ", "KIMURA Ichiro", "東 スキー部", "成年",   "1",   "88.0",   "95.0",  "70.0",   "52.0", "122.0"}));
  s.insert("race", tableRow(race, {"101",   "12",  "100012", "山田 太郎", "ヤマダ タロウ",   "YAMADA Taro",   "北星 クラブ", "成年",   "2",   "88.4",   "92.5",  "65.0",   "53.5", "118.5"}));
  s.insert("race", tableRow(race, {"101",   "14",  "100014", "佐藤 次郎", "サトウ ジロウ",   "SATO Jiro",     "南 高校",     "成年",   "3",   nullptr,  nullptr, nullptr,  nullptr, nullptr}));
  // clang-format on
  judges(s, "18.0");
}

// Team event 201, second round: team 3's second member (bib 32) on the hill, team 3's third next.
inline void teamSecondRound(CompetitionSchema& s) {
  s.setOnly("hon", {{"hon", "2"}});
  s.setOnly("newzek", {{"tcode", "201"}, {"tstno", "3-2"}, {"nzek", "32"}, {"sumi", ""}});
  // clang-format off
  const auto race = {"tcode", "zek", "code", "name",      "namek",          "namee",        "syozoku",    "class1", "tno", "kno", "st1", "st2", "speed1", "dist1", "distp1", "h1t",  "totalp1", "speed2", "dist2", "distp2", "h2t",  "totalp2", "totalpt", "tpoint1", "tpoint2", "tpointt"};
  s.insert("race", tableRow(race, {"201",   "21",  "200021", "高橋 健",   "タカハシ ケン",   "TAKAHASHI Ken", "西 クラブ",  "団体",   "2",   "1",   "1",   "4",   "90.1",   "121.0", "61.8",   "54.0", "115.8",   "90.0",   "118.0", "56.4",   "53.0", "109.4",   "225.2",   "230.0",   "215.0",   "445.0"}));
  s.insert("race", tableRow(race, {"201",   "32",  "200032", "吉田 悠斗", "ヨシダ ユウト",   "YOSHIDA Yuto",  "羊蹄 スキー部", "団体",  "3",   "2",   "2",   "5",   "89.3",   "118.5", "57.3",   "51.0", "108.3",   "90.0",   "114.5", "50.1",   "50.0", "100.1",   "208.4",   "220.5",   "210.0",   "430.5"}));
  s.insert("race", tableRow(race, {"201",   "33",  "200033", "吉田 光",   "ヨシダ ヒカル",   "YOSHIDA Hikaru", "北星 大学",  "団体",   "3",   "3",   "3",   "6",   nullptr,  nullptr, nullptr,  nullptr, nullptr,   nullptr,  nullptr, nullptr,  nullptr, nullptr,   nullptr,   "220.5",   "210.0",   "430.5"}));
  // clang-format on
  s.insert("dantai", tableRow({"tcode", "tno", "tpoint1"}, {"201", "2", "230.0"}));
  s.insert("dantai", tableRow({"tcode", "tno", "tpoint1"}, {"201", "3", "220.5"}));
  judges(s, "17.0");
}

}  // namespace meeting
