// Placeholder shader source until the scene brings its own.
// Second line.
float4 main() : COLOR { return 0; }
