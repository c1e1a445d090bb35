#pragma once

// A moment of a meeting for the tests that look at the board: 鷹見 遥斗 (bib 12, member 2 of team 3 in a
// team event) on the hill with his judges' marks, the figures of both rounds and his team's points, and
// 白峰 航大 (bib 14, team 4) next in the start list.
//
//   sampleMeeting(f.schema, /*team=*/true);               // the second round, the jump complete
//   sampleMeeting(f.schema, false, "1", "");              // the first round, the jump not yet complete

#include "data/CompetitionTables.h"
#include "support/CompetitionSchema.h"

inline void sampleMeeting(CompetitionSchema& s, bool team, const char* hon = "2", const char* sumi = "D") {
  s.setOnly("hon", {{"hon", hon}});
  s.setOnly("newzek", {{"tcode", "T1"}, {"tstno", team ? "3-2" : ""}, {"nzek", "12"}, {"sumi", sumi}});
  const char* marks[][4] = {{"18.5", "18.0", "18.5", "18.5"}, {"18.0", "18.0", "18.0", "18.0"},
                            {"19.0", "18.5", "18.5", "19.0"}, {"18.5", "18.5", "18.0", "18.5"},
                            {"18.0", "17.5", "18.0", "18.0"}};
  for (std::size_t j = 0; j < competition::kJudgeTables.size(); ++j) {
    s.setOnly(competition::kJudgeTables[j], {{"zek", "12"}, {"name", "鷹見 遥斗"}, {"team", "3"}, {"sumi", "D"},
                                             {"ap", marks[j][0]}, {"op", marks[j][1]}, {"lp", marks[j][2]},
                                             {"tp", marks[j][3]}});
  }
  s.insert("race", {{"tcode", "T1"}, {"zek", "12"}, {"code", "0412"}, {"name", "鷹見 遥斗"},
                    {"namek", "タカミ ハルト"}, {"namee", "TAKAMI Haruto"}, {"syozoku", "雲海ホーム"},
                    {"class1", "A"}, {"speed1", "89.5"}, {"dist1", "131.5"}, {"distp1", "83.0"},
                    {"h1t", "55.0"}, {"totalp1", "138.0"}, {"speed2", "89.8"}, {"dist2", "128.0"},
                    {"distp2", "76.0"}, {"h2t", "54.5"}, {"totalp2", "130.5"}, {"totalpt", "268.5"},
                    {"tno", "3"}, {"kno", "2"}, {"tpoint1", "512.5"}, {"tpoint2", "498.0"},
                    {"tpointt", "1010.5"}, {"st1", 20}, {"st2", 29}});
  s.insert("race", {{"tcode", "T1"}, {"zek", "14"}, {"code", "0188"}, {"name", "白峰 航大"},
                    {"namek", "シラミネ コウダイ"}, {"namee", "SHIRAMINE Kodai"}, {"syozoku", "雪峰ミルク工房"},
                    {"class1", "A"}, {"totalp1", "141.0"}, {"totalp2", "0"}, {"tno", "4"}, {"kno", "2"},
                    {"tpoint1", "520.0"}, {"st1", 21}, {"st2", 30}});
  s.insert("dantai", {{"tcode", "T1"}, {"tno", "3"}, {"tpoint1", "512.5"}});
  s.insert("dantai", {{"tcode", "T1"}, {"tno", "4"}, {"tpoint1", "520.0"}});
}
