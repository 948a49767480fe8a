// Catches a 3D view that fails while drawing and shows its 2D stand-in for the
// rest of its life. A WebGL failure turns every 3D view to 2D (through the
// status store); anything else is logged and stays with this view.
import { Component, type ReactNode } from 'react';
import { forwardLog } from '../../lib/forward-log';
import { isWebGLError, markWebGLBroken } from '../../lib/page/webgl';

export interface WorldErrorBoundaryProps {
  readonly fallback: ReactNode;
  readonly children?: ReactNode;
}

interface WorldErrorBoundaryState {
  readonly failed: boolean;
}

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

export class WorldErrorBoundary extends Component<WorldErrorBoundaryProps, WorldErrorBoundaryState> {
  state: WorldErrorBoundaryState = { failed: false };

  static getDerivedStateFromError(): WorldErrorBoundaryState {
    return { failed: true };
  }

  componentDidCatch(error: unknown): void {
    const message = messageOf(error);
    if (isWebGLError(error)) markWebGLBroken(message);
    else void forwardLog('warn', 'world', `3D mount failed, showing the 2D stand-in: ${message}`);
  }

  render(): ReactNode {
    return this.state.failed ? this.props.fallback : this.props.children;
  }
}
