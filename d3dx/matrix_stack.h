// Placeholder: filled in by the D3DX subset.
#pragma once
