"""Screen-facing sprites and text, drawn from one `SpriteVertex` record per quad."""
