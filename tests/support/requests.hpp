#pragma once
// Assertions on the requests the fake platform logged.
#include <gtest/gtest.h>

#include <string>

#include "fake_platform/fake_platform.hpp"

namespace orvo::testing {

// A read: "fields" as a comma-separated list (where the SDK puts it in the query is its own
// business), the other query parameters exactly and in order.
inline void expect_read(const fake::LoggedRequest& req, const std::string& path,
                        const std::string& fields, const fake::Json& rest = fake::Json::object()) {
  EXPECT_EQ(req.method, "GET");
  EXPECT_EQ(req.path, path);
  fake::Json params = req.params;
  EXPECT_EQ(params.value("fields", ""), fields);
  params.erase("fields");
  EXPECT_EQ(params.dump(), rest.dump());
}

// A create or update: the form parameters exactly, in the order sent.
inline void expect_post(const fake::LoggedRequest& req, const std::string& path,
                        const fake::Json& params) {
  EXPECT_EQ(req.method, "POST");
  EXPECT_EQ(req.path, path);
  EXPECT_EQ(req.params.dump(), params.dump());
}

}  // namespace orvo::testing
