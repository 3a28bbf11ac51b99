// Our D3DX subset, used on both platforms: vector and matrix maths, the matrix
// stack, buffers, texture and mesh loading, tangents and shader building. It
// sits on the Direct3D 9 interface only; no D3DX runtime is ever loaded.
#pragma once

#include "d3dx/buffer.h"
#include "d3dx/matrix_stack.h"
#include "d3dx/mesh.h"
#include "d3dx/shader_compiler.h"
#include "d3dx/tangents.h"
#include "d3dx/texture_loader.h"
#include "d3dx/vector_math.h"
