#pragma once

class Database;

// Fills an empty database with the demo platform: accounts of every rank the
// client tells apart (all with the password "demo123"), hall areas and rooms.
namespace DemoData {

constexpr const char* Password = "demo123";

bool seed(Database& database, int hashIterations);

} // namespace DemoData
