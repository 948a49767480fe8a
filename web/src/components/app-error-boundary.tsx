import { Component, type ReactNode } from 'react';
import { fonts, palette, shadows, surfaces } from '../lib/kit';
import { Button } from './ui';

interface Props {
  readonly children: ReactNode;
  /** Hands the caught error to the error report. */
  readonly onSendReport: (error: unknown) => void;
}

interface State {
  readonly error: { readonly value: unknown } | null;
}

/** The root error boundary: asks before any report is sent; clearing renders the views again. */
export class AppErrorBoundary extends Component<Props, State> {
  override state: State = { error: null };

  static getDerivedStateFromError(value: unknown): State {
    return { error: { value } };
  }

  private readonly dismiss = () => this.setState({ error: null });

  private readonly send = () => {
    const caught = this.state.error;
    if (caught) this.props.onSendReport(caught.value);
    this.setState({ error: null });
  };

  override render() {
    if (!this.state.error) return this.props.children;
    return (
      <div
        className="fixed inset-0 z-[1000] flex items-center justify-center"
        style={{
          background: surfaces.overlay.background,
          backdropFilter: surfaces.overlay.backdropFilter,
          fontFamily: fonts.mono,
        }}
      >
        <div
          className="flex max-w-[440px] flex-col gap-4 rounded-xl px-6 py-5"
          style={{
            background: surfaces.modal.background,
            backdropFilter: surfaces.modal.backdropFilter,
            border: `1px solid ${palette.border}`,
            boxShadow: shadows.modal,
          }}
          role="alertdialog"
          aria-labelledby="crash-title"
          aria-describedby="crash-text"
        >
          <h2 id="crash-title" className="text-lg font-semibold" style={{ color: palette.heading }}>
            Something went wrong
          </h2>
          <p id="crash-text">
            Would you like to send a crash report to help us fix this? No personal data is included.
          </p>
          <div className="flex justify-end gap-3">
            <Button variant="secondary" onClick={this.dismiss}>
              Dismiss
            </Button>
            <Button onClick={this.send}>Send Report</Button>
          </div>
        </div>
      </div>
    );
  }
}
