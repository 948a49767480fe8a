export { StageGlyph, STILL_TIME, type GlyphTheme, type StageGlyphProps } from './stage-glyph';
export { StageInkFilters, stageInkFilter } from './stage-ink-filters';
export { SPOKEN_LABELS, GLYPH_STATES } from './glyph-tuning';
