// The visual kit: every look constant, motion preset and shared style helper
// the views draw from.
export * from './palette';
export * from './motion';
export * from './console-geometry';
export * from './with-alpha';
export * from './hud';
export * from './olvy-accent';
export * from './portal-color';
export * from './use-spring-values';
