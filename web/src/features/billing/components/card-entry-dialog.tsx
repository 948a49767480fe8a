// Card entry: the payment library's own fields inside a modal. The page asks
// the cloud for a set-up secret, the library collects the card, and only the
// resulting payment method id comes back. The secret is never logged or shown.
import { Lock, LoaderCircle, X } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { fonts, palette } from '../../../lib/kit';
import { useDialogFocus } from '../../../lib/page/dialog-focus';
import {
  paymentLibrary,
  type PaymentAppearance,
  type PaymentElements,
  type PaymentInstance,
  type PaymentLibrary,
} from '../../../lib/payments';
import { createSetupIntent, type SetupIntent } from '../api/billing-queries';

export const CARD_FAILED = "Couldn't open secure card entry — close and try again.";
const NOT_THROUGH = "That card didn't go through — nothing was charged.";

export const cardAppearance: PaymentAppearance = {
  theme: 'night',
  variables: {
    colorPrimary: palette.accent,
    colorBackground: '#000000',
    colorText: palette.heading,
    colorTextSecondary: palette.secondary,
    colorDanger: palette.red,
    fontFamily: fonts.sans,
    borderRadius: '10px',
    focusOutline: 'none',
    focusBoxShadow: `0 0 0 3px ${palette.accentGlow}`,
  },
  rules: {
    '.Input': { border: `1px solid ${palette.border}` },
    '.Input:focus': { border: `1px solid ${palette.accent}` },
    '.Label': {
      fontFamily: fonts.mono,
      fontSize: '10px',
      fontWeight: '600',
      letterSpacing: '0.14em',
      textTransform: 'uppercase',
      color: palette.secondary,
    },
  },
};

export interface CardEntryDialogProps {
  readonly headline: string;
  readonly priceLine?: string;
  readonly priceNote?: string;
  readonly onCollected: (paymentMethodId: string) => void;
  readonly onClose: () => void;
  /** The caller's own work after a card was collected. */
  readonly busy?: boolean;
  /** The caller's sentence about that work when it failed, shown where the card is entered again. */
  readonly outcome?: string | null;
  readonly ctaLabel?: string;
  readonly workingLabel?: string;
  /** Where the library and the set-up come from; the build's own and the cloud by default. */
  readonly library?: () => Promise<PaymentLibrary>;
  readonly setup?: () => Promise<SetupIntent>;
}

type CardState = 'loading' | 'ready' | 'failed' | 'confirming';

export function CardEntryDialog({
  headline,
  priceLine,
  priceNote,
  onCollected,
  onClose,
  busy = false,
  outcome = null,
  ctaLabel,
  workingLabel,
  library = paymentLibrary,
  setup = createSetupIntent,
}: CardEntryDialogProps) {
  const [state, setState] = useState<CardState>('loading');
  const [error, setError] = useState<string | null>(null);
  const fieldsRef = useRef<HTMLDivElement>(null);
  const dialogRef = useRef<HTMLDivElement>(null);
  const session = useRef<{ instance: PaymentInstance; elements: PaymentElements } | null>(null);
  const open = useRef(true);
  const working = state === 'confirming' || busy;
  const close = () => {
    if (!working) onClose();
  };
  const focus = useDialogFocus(dialogRef, working ? null : onClose);

  // Each opening asks for its own set-up; whatever arrives after closing is dropped.
  useEffect(() => {
    open.current = true;
    let alive = true;
    let destroy: (() => void) | null = null;
    const fail = () => {
      if (alive) setState('failed');
    };
    void (async () => {
      const intent = await setup();
      if (!alive) return;
      const instance = await (await library()).load(intent.publishable_key);
      if (!alive || !fieldsRef.current) return;
      const elements = instance.elements({ clientSecret: intent.client_secret, appearance: cardAppearance });
      const element = elements.create('payment', { layout: 'tabs' });
      element.on('ready', () => {
        if (alive) setState((current) => (current === 'loading' ? 'ready' : current));
      });
      element.on('loaderror', fail);
      element.mount(fieldsRef.current);
      destroy = () => element.destroy();
      session.current = { instance, elements };
    })().catch(fail);
    return () => {
      alive = false;
      open.current = false;
      destroy?.();
      session.current = null;
    };
  }, [library, setup]);

  const confirm = async () => {
    const current = session.current;
    if (!current || working) return;
    setState('confirming');
    setError(null);
    let result;
    try {
      result = await current.instance.confirmSetup({
        elements: current.elements,
        redirect: 'if_required',
        confirmParams: {},
      });
    } catch {
      result = { error: {} };
    }
    if (!open.current) return;
    setState('ready');
    if (result.error) {
      setError(result.error.message || NOT_THROUGH);
      return;
    }
    const method = result.setupIntent?.payment_method;
    const id = typeof method === 'string' ? method : method?.id;
    if (!id) {
      setError(`${NOT_THROUGH} Try again.`);
      return;
    }
    onCollected(id);
  };

  let buttonLabel: string;
  if (working) buttonLabel = workingLabel ?? 'Subscribing…';
  else buttonLabel = ctaLabel ?? (priceLine ? `Subscribe · ${priceLine}` : 'Subscribe');

  return (
    <div
      data-card-entry-backdrop
      className="fixed inset-0 z-[80] flex items-center justify-center p-4"
      style={{ background: 'rgba(0,0,0,0.6)', backdropFilter: 'blur(4px)' }}
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) close();
      }}
    >
      <div
        ref={dialogRef}
        role="dialog"
        aria-modal="true"
        aria-label="Secure card entry"
        tabIndex={-1}
        onKeyDown={focus.onKeyDown}
        className="flex w-full max-w-[420px] flex-col gap-4 rounded-2xl p-5 outline-none"
        style={{
          background: '#0b0b0d',
          border: `1px solid ${palette.border2}`,
          boxShadow: '0 24px 60px rgba(0,0,0,0.6)',
        }}
      >
        <div className="flex items-center justify-between">
          <span
            className="flex items-center gap-1"
            style={{ fontFamily: fonts.mono, fontSize: 11, letterSpacing: '0.14em', color: palette.secondary }}
          >
            <Lock size={12} aria-hidden /> Secure card entry
          </span>
          <button
            type="button"
            aria-label="Close"
            aria-disabled={working || undefined}
            onClick={close}
            className="rounded-md p-1"
            style={{ color: palette.secondary, opacity: working ? 0.4 : 1 }}
          >
            <X size={14} aria-hidden />
          </button>
        </div>
        <h3 style={{ fontFamily: fonts.sans, fontSize: 16, fontWeight: 600, color: palette.heading }}>{headline}</h3>
        {state === 'failed' ? (
          <p role="alert" style={{ fontSize: 13, color: palette.red }}>
            {CARD_FAILED}
          </p>
        ) : (
          <>
            {state === 'loading' && (
              <p role="status" className="flex items-center gap-2" style={{ fontSize: 12, color: palette.muted }}>
                <LoaderCircle size={12} aria-hidden className="animate-spin" />
                Opening secure fields…
              </p>
            )}
            <div ref={fieldsRef} data-card-fields />
            {(error ?? outcome) && (
              <p role="alert" style={{ fontSize: 12.5, color: palette.red }}>
                {error ?? outcome}
              </p>
            )}
            {priceLine && (
              <div>
                <div className="flex items-baseline justify-between" style={{ fontSize: 13, color: palette.body }}>
                  <span>{headline}</span>
                  <span style={{ fontFamily: fonts.mono, color: palette.heading }}>{priceLine}</span>
                </div>
                {priceNote && <div style={{ fontSize: 11.5, color: palette.muted }}>{priceNote}</div>}
              </div>
            )}
            {state !== 'loading' && (
              <button
                type="button"
                onClick={() => void confirm()}
                aria-disabled={working || undefined}
                aria-busy={working || undefined}
                className="flex items-center justify-center gap-2 rounded-xl px-4 py-2.5"
                style={{
                  background: palette.gradient,
                  color: '#000',
                  fontFamily: fonts.sans,
                  fontSize: 13.5,
                  fontWeight: 600,
                  opacity: working ? 0.7 : 1,
                }}
              >
                {working && <LoaderCircle size={14} aria-hidden className="animate-spin" />}
                {buttonLabel}
              </button>
            )}
            <p className="text-center" style={{ fontSize: 11, color: palette.muted }}>
              Card details go to Stripe only — never our servers
            </p>
          </>
        )}
      </div>
    </div>
  );
}
