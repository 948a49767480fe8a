// What the route hands a dashboard from other features.
import type { ComponentType } from 'react';

/** A one-line request to the main assistant (the chat feature's mini input). */
export type DashboardMiniInput = ComponentType<{
  readonly source: string;
  readonly placeholder?: string;
  readonly metadata?: Readonly<Record<string, unknown>>;
  readonly onSent?: () => void;
  readonly indicatorColor?: string;
}>;
