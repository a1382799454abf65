#pragma once
// Counts the allocations through operator new made on any thread between start and stop.
void start_counting_allocations();
int stop_counting_allocations();
