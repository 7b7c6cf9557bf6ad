#pragma once

class Store;

// The demo platform: accounts of every rank the client tells apart (all with
// the password "demo123"), hall areas and rooms. seed adds the rows a
// database lacks and leaves the others as they are.
namespace DemoData {

constexpr const char* Password = "demo123";

bool seed(Store& database, int hashIterations);

// How many hall areas and rooms the demo platform has.
int AreaCount();
int RoomCount();

} // namespace DemoData
