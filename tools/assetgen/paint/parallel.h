// Runs a function over the rows of a picture on all cores. Each row is
// computed from its index alone, so the result never depends on the number of
// threads or on which thread took which row.
#pragma once

#include <functional>

void ParallelRows(int rows, const std::function<void(int row)>& paintRow);
