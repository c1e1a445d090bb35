#pragma once

// A moment of a meeting in which every figure field of the board gets the widest text it can hold: a
// three-digit bib, six-digit code, two-digit team and one-digit member numbers, judges' marks of 20.0,
// speed and distance over 100, round points of 299.9, a team total over 1000, and rank 100 everywhere
// (99 competitors and 99 teams ahead). The second round, the jump complete.
//
//   widestMeeting(f.schema, /*team=*/true);
//   for (const WidestFigure& w : widestFigures(true)) EXPECT_EQ(f.text(w.field), w.text);

#include <QString>
#include <initializer_list>
#include <vector>

#include "data/CompetitionTables.h"
#include "support/CompetitionSchema.h"

struct WidestFigure {
  const char* field;
  const char* text;
};

// The figure fields a layout shows, each with the widest text the meeting puts there. In the team layout
// the team and member boxes cover the bib fields, and the code is hidden.
inline std::vector<WidestFigure> widestFigures(bool team) {
  std::vector<WidestFigure> figures = {
      {"eSpeed1", "105.3"}, {"eDist1", "145.5"},  {"eDistP1", "105.9"}, {"eJudge1", "60.0"},  {"eTotal1", "299.9"},
      {"Erank1", "100"},    {"eSpeed2", "105.3"}, {"eDist2", "145.5"},  {"eDistP2", "105.9"}, {"eJudge2", "60.0"},
      {"eTotal2", "299.9"}, {"Erank2", "100"},    {"eSougou", "599.9"}, {"Erankt", "100"},
  };
  static const char* const grid[] = {"eAA", "eAO", "eAL", "eAT", "eBA", "eBO", "eBL", "eBT", "eCA", "eCO",
                                     "eCL", "eCT", "eDA", "eDO", "eDL", "eDT", "eEA", "eEO", "eEL", "eET"};
  for (const char* mark : grid) figures.push_back({mark, "20.0"});
  if (team) {
    figures.insert(figures.end(), {{"etno", "88"},
                                   {"tkno", "8"},
                                   {"etmp1", "999.9"},
                                   {"etmp2", "999.9"},
                                   {"etmpt", "1099.9"},
                                   {"etms1", "100"},
                                   {"etms2", "100"},
                                   {"etmst", "100"},
                                   {"etnonx", "99"},
                                   {"tknonx", "8"}});
  } else {
    figures.insert(figures.end(), {{"eZek", "888"}, {"eCode", "888888"}, {"ezeknx", "889"}});
  }
  return figures;
}

inline void widestMeeting(CompetitionSchema& s, bool team) {
  s.setOnly("hon", {{"hon", "2"}});
  s.setOnly("newzek", {{"tcode", "T1"}, {"tstno", team ? "88-8" : ""}, {"nzek", "888"}, {"sumi", "D"}});
  for (const auto& table : competition::kJudgeTables) {
    s.setOnly(table, {{"zek", "888"},
                      {"name", "架空 飛太郎"},
                      {"team", "88"},
                      {"sumi", "D"},
                      {"ap", "20.0"},
                      {"op", "20.0"},
                      {"lp", "20.0"},
                      {"tp", "20.0"}});
  }
  s.insert("race", {{"tcode", "T1"},
                    {"zek", "888"},
                    {"code", "888888"},
                    {"name", "架空 飛太郎"},
                    {"namek", "カクウ ヒタロウ"},
                    {"namee", "KAKU Hitaro"},
                    {"syozoku", "雲海スキー部"},
                    {"class1", "A"},
                    {"speed1", "105.3"},
                    {"dist1", "145.5"},
                    {"distp1", "105.9"},
                    {"h1t", "60.0"},
                    {"totalp1", "299.9"},
                    {"speed2", "105.3"},
                    {"dist2", "145.5"},
                    {"distp2", "105.9"},
                    {"h2t", "60.0"},
                    {"totalp2", "299.9"},
                    {"totalpt", "599.9"},
                    {"tno", "88"},
                    {"kno", "8"},
                    {"tpoint1", "999.9"},
                    {"tpoint2", "999.9"},
                    {"tpointt", "1099.9"},
                    {"st1", 200},
                    {"st2", 200}});
  s.insert("dantai", {{"tcode", "T1"}, {"tno", "88"}, {"tpoint1", "999.9"}});
  // 99 competitors ahead in every round, each of a team of its own that is ahead too (team 88 is ours).
  for (int i = 1, ahead = 0; ahead < 99; ++i) {
    if (i == 88) continue;
    ++ahead;
    const QString n = QString::number(i);
    s.insert("race", {{"tcode", "T1"},
                      {"zek", n},
                      {"class1", "A"},
                      {"totalp1", "300.0"},
                      {"totalp2", "300.0"},
                      {"totalpt", "600.0"},
                      {"tno", n},
                      {"kno", "1"},
                      {"tpoint1", "1000.0"},
                      {"tpoint2", "1000.0"},
                      {"tpointt", "1100.0"},
                      {"st1", i},
                      {"st2", i}});
    s.insert("dantai", {{"tcode", "T1"}, {"tno", n}, {"tpoint1", "1000.0"}});
  }
  // Next in the start list.
  s.insert("race", {{"tcode", "T1"},
                    {"zek", "889"},
                    {"name", "雲居 遥"},
                    {"namek", "クモイ ハルカ"},
                    {"namee", "KUMOI Haruka"},
                    {"syozoku", "霧ヶ原クラブ"},
                    {"class1", "A"},
                    {"tno", "99"},
                    {"kno", "8"},
                    {"st1", 201},
                    {"st2", 201}});
}
