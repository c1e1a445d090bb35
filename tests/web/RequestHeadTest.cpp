// Where a request's line and headers end, as Qt's HTTP server finds it, in whatever pieces they come.
#include <gtest/gtest.h>

#include <QByteArray>

#include "web/RequestHead.h"

namespace {

struct Case {
  const char* what;
  QByteArray bytes;
  qsizetype head;  // how many of the bytes are the head's; -1: not complete
};

// The bytes in pieces cut at `cuts`: how many the head took, or -1.
qsizetype headIn(const QByteArray& bytes, const std::vector<qsizetype>& cuts) {
  RequestHead head;
  qsizetype taken = 0;
  qsizetype from = 0;
  for (qsizetype to : cuts) {
    // `take` returns how many bytes of the piece it consumed, so the sum over all pieces is the
    // head's length; the cuts must rise and end at `bytes.size()`, and each piece runs from the
    // previous cut to this one.
    taken += head.take(QByteArrayView(bytes).sliced(from, to - from));
    from = to;
  }
  // Bytes taken without reaching the empty line still give -1, as in the cases expected
  // incomplete.
  return head.complete() ? taken : -1;
}

TEST(RequestHead, EndsAtTheFirstEmptyLineInAnyPieces) {
  const Case cases[] = {
      {"CRLF", "GET / HTTP/1.1\r\nHost: board\r\n\r\n", 31},
      {"no headers", "GET / HTTP/1.1\r\n\r\n", 18},
      {"bare LF", "GET / HTTP/1.1\nHost: board\n\n", 28},
      {"LF then CRLF", "GET / HTTP/1.1\nHost: board\n\r\n", 29},
      {"blank lines before the request line", "\r\n\r\n \tGET / HTTP/1.1\r\n\r\n", 24},
      {"the next request behind it", "GET / HTTP/1.1\r\n\r\nGET /overlay HTTP/1.1\r\n\r\n", 18},
      {"a body behind it", "POST / HTTP/1.1\r\nContent-Length: 4\r\n\r\n\r\n\r\n", 38},
      {"the last header unfinished", "GET / HTTP/1.1\r\nHost: board\r\n", -1},
      {"CR CR LF is no empty line", "GET / HTTP/1.1\r\nHost: board\r\r\n", -1},
      {"a line of one blank is no empty line", "GET / HTTP/1.1\r\nHost: board\r\n \r\n", -1},
      {"blanks only", "\r\n\r\n\n\n", -1},
  };
  for (const Case& c : cases) {
    const qsizetype n = c.bytes.size();
    EXPECT_EQ(headIn(c.bytes, {n}), c.head) << c.what << ": at once";
    // Every two-piece split, so a line ending divided between pieces, such as "\r" then "\n",
    // still ends the head.
    for (qsizetype cut = 1; cut < n; ++cut)
      EXPECT_EQ(headIn(c.bytes, {cut, n}), c.head) << c.what << ": cut at " << cut;
    std::vector<qsizetype> everyByte;
    for (qsizetype i = 1; i <= n; ++i) everyByte.push_back(i);
    EXPECT_EQ(headIn(c.bytes, everyByte), c.head) << c.what << ": byte by byte";
  }
}

TEST(RequestHead, TakesNothingOnceCompleteAndStartsAgainForTheNextRequest) {
  RequestHead head;
  // 18 is the 16-byte request line with its CRLF plus the empty line's CRLF; the following "GET"
  // stays untaken for the next request.
  EXPECT_EQ(head.take("GET / HTTP/1.1\r\n\r\nGET"), 18);
  // A complete head takes 0 of any further bytes until `restart`.
  EXPECT_EQ(head.take(" /overlay HTTP/1.1\r\n\r\n"), 0);
  EXPECT_TRUE(head.complete());
  head.restart();
  EXPECT_FALSE(head.complete());
  // After `restart` the two LFs are blank lines before the request line: 2 + 21 + 2 = 25, with the
  // empty line still to come.
  EXPECT_EQ(head.take("\n\nGET /overlay HTTP/1.1\r\n"), 25);
  EXPECT_FALSE(head.complete());
  EXPECT_EQ(head.take("\r\n"), 2);
  EXPECT_TRUE(head.complete());
}

}  // namespace
