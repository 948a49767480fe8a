import { Component, type ReactNode } from 'react';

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
      <div className="crash-overlay">
        <div
          className="panel crash-panel"
          role="alertdialog"
          aria-labelledby="crash-title"
          aria-describedby="crash-text"
        >
          <h2 id="crash-title">Something went wrong</h2>
          <p id="crash-text">
            Would you like to send a crash report to help us fix this? No personal data is included.
          </p>
          <div className="crash-actions">
            <button type="button" className="secondary" onClick={this.dismiss}>
              Dismiss
            </button>
            <button type="button" onClick={this.send}>
              Send Report
            </button>
          </div>
        </div>
      </div>
    );
  }
}
