// Every native command and event the views use, each behind one named function
// with a fixed behaviour outside the desktop shell. Views never name a command.
// One file per domain; a new wrapper goes into the file of its domain.
export { invokeNative, isDesktopShell } from './native-call';
export * from '../page/host-platform';
export * from './browser';
export * from './claude-code';
export * from './consent';
export * from './dialog';
export * from './keychain';
export * from './knowledge-files';
export * from './local-fs';
export * from './logs';
export * from './machine';
export * from './updater';
export * from './window';
export * from './workspace';
