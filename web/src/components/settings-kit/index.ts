// The settings kit: the surfaces and controls every settings-like screen shares.
export * from './surfaces';
export * from './labels';
export * from './switches';
export * from './inputs';
export * from './status';
export * from './pager';
