import { useEffect, useState, type FormEvent } from 'react';
import { useNavigate } from 'react-router-dom';
import { invoke } from '../bridge';
import { CommunityIcon, HelpIcon, MessengerIcon } from '../components/Icons';
import { useTenClicks } from '../hooks/useTenClicks';
import { maker } from '../maker';
import { isSubscriptionAddress } from '../patterns';
import { openSettings } from '../settings-window';

const MANUAL_WORD = 'manual';

// Completes a typed account id to the maker's account address; an address is only trimmed.
export function completeSubscription(typed: string): string {
  const text = typed.trim();
  return text.includes('https://') ? text : maker.accountBase + text;
}

async function addSub(sub: string): Promise<boolean> {
  try {
    return (await invoke('add_sub', { sub })) === true;
  } catch {
    return false;
  }
}

export function EntryScreen() {
  const navigate = useNavigate();
  const [typed, setTyped] = useState('');
  const [valid, setValid] = useState(true);
  const [manual, setManual] = useState(false);
  const [manualText, setManualText] = useState('');
  const onNameClick = useTenClicks(openSettings);

  useEffect(() => {
    const goHomeWhenSubscribed = async () => {
      // The proxy is switched off whatever the answer; the stored subscription is asked for next.
      await invoke('unset_proxy').catch(() => undefined);
      const sub = await invoke('get_sub');
      if (typeof sub === 'string' && sub.trim() !== '') void navigate('/home');
    };
    goHomeWhenSubscribed().catch(() => undefined);
  }, [navigate]);

  const activate = async (event: FormEvent) => {
    event.preventDefault();
    if (typed.toLowerCase() === MANUAL_WORD) {
      setManualText('');
      setManual(true);
      return;
    }
    const sub = completeSubscription(typed);
    if (!isSubscriptionAddress(sub)) {
      setValid(false);
      return;
    }
    if (await addSub(sub)) void navigate('/home');
    else setValid(false);
  };

  const activateManual = async () => {
    if (await addSub(typed.trim())) void navigate('/home');
  };

  return (
    <div className="screen entry-screen">
      <h1 className="product-name" onClick={onNameClick}>
        Nimbra VPN
      </h1>
      <hr />
      {manual ? (
        <div className="manual">
          <textarea
            placeholder="Manual subscription"
            value={manualText}
            onChange={(event) => {
              setManualText(event.target.value);
              setTyped(event.target.value);
            }}
          />
          <button type="button" className="primary" onClick={() => void activateManual()}>
            ACTIVATE
          </button>
          <button type="button" className="back" aria-label="Back" onClick={() => setManual(false)}>
            ←
          </button>
        </div>
      ) : (
        <>
          <form className="subscription-form" onSubmit={(event) => void activate(event)}>
            <div className="label-row">
              <label htmlFor="subscription">Subscription</label>
              <a href={maker.helpPage} target="_blank" rel="noreferrer" aria-label="Help">
                <HelpIcon />
              </a>
            </div>
            <input
              id="subscription"
              type="text"
              placeholder={maker.accountPlaceholder}
              value={typed}
              onChange={(event) => {
                setTyped(event.target.value);
                setValid(true);
              }}
            />
            <button type="submit" className="primary">
              ACTIVATE
            </button>
          </form>
          <div className="social">
            <a href={maker.messengerBot} target="_blank" rel="noreferrer" aria-label="Messenger bot">
              <MessengerIcon />
            </a>
            <a href={maker.communityPage} target="_blank" rel="noreferrer" aria-label="Community">
              <CommunityIcon />
            </a>
          </div>
          <a className="button trial" href={maker.freeTrialPage} target="_blank" rel="noreferrer">
            Try it for free
          </a>
        </>
      )}
      {!valid && (
        <div className="error-box" role="alert">
          Invalid Subscription
        </div>
      )}
    </div>
  );
}
