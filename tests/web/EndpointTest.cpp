// --serve's [ADDRESS:]PORT.
#include <gtest/gtest.h>

#include "web/Endpoint.h"

namespace {

TEST(Endpoint, AddressAndPort) {
  struct Case {
    const char* text;
    const char* address;
    quint16 port;
  };
  for (const Case& c : {Case{"8080", "127.0.0.1", 8080}, Case{"0.0.0.0:8080", "0.0.0.0", 8080},
                        Case{"192.168.10.5:80", "192.168.10.5", 80}, Case{"[::1]:8081", "::1", 8081},
                        Case{"[::]:65535", "::", 65535}, Case{"1", "127.0.0.1", 1}}) {
    QString error;
    const std::optional<Endpoint> e = parseEndpoint(QString::fromLatin1(c.text), &error);
    ASSERT_TRUE(e) << c.text << ": " << error.toStdString();
    // Addresses are compared as QHostAddress values, so the check is on the address itself and not
    // on the way it is spelled.
    EXPECT_EQ(e->address, QHostAddress(QString::fromLatin1(c.address))) << c.text;
    EXPECT_EQ(e->port, c.port) << c.text;
  }
}

TEST(Endpoint, WhatIsNoEndpointSaysWhy) {
  struct Case {
    const char* text;
    const char* says;
  };
  // Ports 0 and 65536 fall outside 1..65535, and "+80" and "8080:" carry no plain port. An empty
  // address and a host name are both refused as "no IP address". An unbracketed "::1:8080" is
  // refused with "in brackets", and a bracketed IPv4 address with "no IPv6 address".
  for (const Case& c : {Case{"", "no port"}, Case{"0", "no port"}, Case{"65536", "no port"},
                        Case{"http", "no port"}, Case{"+80", "no port"}, Case{"8080:", "no port"},
                        Case{":8080", "no IP address"}, Case{"localhost:8080", "no IP address"},
                        Case{"300.1.1.1:80", "no IP address"}, Case{"::1:8080", "in brackets"},
                        Case{"[127.0.0.1]:80", "no IPv6 address"}}) {
    QString error;
    EXPECT_FALSE(parseEndpoint(QString::fromLatin1(c.text), &error)) << c.text;
    // Only a key phrase of the message is checked, so the rest of its wording may change.
    EXPECT_TRUE(error.contains(QLatin1String(c.says))) << c.text << ": " << error.toStdString();
  }
}

}  // namespace
