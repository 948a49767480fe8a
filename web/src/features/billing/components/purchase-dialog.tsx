// "Get more credits": the packs and an own amount over the page, a purchase
// that asks for a card when the cloud has none, and what came of it.
import { useQuery } from '@tanstack/react-query';
import { X } from 'lucide-react';
import { useEffect, useRef } from 'react';
import { createPortal } from 'react-dom';
import { ErrorLine } from '../../../components/settings-kit';
import { fonts, palette, shadows, surfaces } from '../../../lib/kit';
import { tabStops, useDialogFocus } from '../../../lib/page/dialog-focus';
import { creditPacksQuery } from '../api/credit-purchases';
import { usePurchase } from '../hooks/use-purchase';
import { CardEntryDialog } from './card-entry-dialog';
import { LoadingLine, ReadFailed } from './card-states';
import { OWN, OwnAmount, PackButtons } from './pack-choices';

export function PurchaseDialog({ onClose }: { readonly onClose: () => void }) {
  const catalogue = useQuery(creditPacksQuery());
  const flow = usePurchase();
  const dialogRef = useRef<HTMLDivElement>(null);
  const bodyRef = useRef<HTMLDivElement>(null);
  const focus = useDialogFocus(dialogRef, onClose);
  const loaded = catalogue.data !== undefined;

  // The first choice takes the focus once there are choices to make.
  useEffect(() => {
    if (loaded && bodyRef.current) tabStops(bodyRef.current)[0]?.focus();
  }, [loaded]);

  const waiting = flow.waitingForCard;
  let body;
  if (catalogue.isPending || (catalogue.isError && catalogue.isFetching)) body = <LoadingLine text="Loading…" />;
  else if (!catalogue.data) {
    body = <ReadFailed text="Couldn't load top-ups right now." onRetry={() => void catalogue.refetch()} />;
  } else {
    const { custom, unit } = catalogue.data;
    body = (
      <>
        <PackButtons catalogue={catalogue.data} running={flow.running} onBuy={(each) => void flow.buy(each)} />
        {custom && (
          <OwnAmount custom={custom} unit={unit} running={flow.running === OWN} onBuy={(each) => void flow.buy(each)} />
        )}
      </>
    );
  }

  return createPortal(
    <>
      <div
        data-purchase-backdrop
        className="fixed inset-0 z-[70] flex items-center justify-center p-4"
        style={{ background: surfaces.overlay.background, backdropFilter: surfaces.overlay.backdropFilter }}
        onMouseDown={(event) => {
          if (event.target === event.currentTarget) onClose();
        }}
      >
        <div
          ref={dialogRef}
          role="dialog"
          aria-modal="true"
          aria-label="Get more credits"
          tabIndex={-1}
          onKeyDown={focus.onKeyDown}
          className="flex max-h-full w-full max-w-[520px] flex-col gap-4 overflow-y-auto rounded-2xl p-5 outline-none"
          style={{
            background: surfaces.modal.background,
            backdropFilter: surfaces.modal.backdropFilter,
            border: `1px solid ${palette.border2}`,
            boxShadow: shadows.modal,
          }}
        >
          <header className="flex items-center justify-between">
            <h2 style={{ fontFamily: fonts.sans, fontSize: 17, fontWeight: 600, color: palette.heading }}>
              Get more credits
            </h2>
            <button
              type="button"
              aria-label="Close"
              onClick={onClose}
              className="flex h-7 w-7 items-center justify-center rounded hover:bg-white/10"
              style={{ color: palette.secondary }}
            >
              <X size={16} aria-hidden />
            </button>
          </header>
          <div ref={bodyRef} className="flex flex-col gap-4">
            {body}
          </div>
          {flow.error && <ErrorLine text={flow.error} />}
          {flow.success && (
            <p role="status" style={{ fontSize: 13, fontWeight: 600, color: palette.live }}>
              {flow.success}
            </p>
          )}
          <footer className="flex flex-col gap-1" style={{ fontSize: 11.5, lineHeight: 1.5, color: palette.muted }}>
            <p>Payment happens on Stripe's own secure page — we never see or store your card.</p>
            <p>
              Credits are spent as your team works. They are separate from your companions, and never convert into one.
            </p>
          </footer>
        </div>
      </div>
      {waiting && (
        <CardEntryDialog
          headline={waiting.label}
          priceLine={waiting.price}
          busy={flow.running !== null}
          outcome={flow.error}
          onCollected={(id) => void flow.buy(waiting, id)}
          onClose={flow.dropCard}
        />
      )}
    </>,
    document.body,
  );
}
