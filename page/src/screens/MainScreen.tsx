import { useEffect, useState } from 'react';
import { LogoutIcon, PowerIcon, RefreshIcon, SpeedIcon, WalletIcon } from '../components/Icons';
import { Overlay, TextBox } from '../components/Overlay';
import { ServerList } from '../components/ServerList';
import { useRerender } from '../hooks/useRerender';
import { useTenClicks } from '../hooks/useTenClicks';
import { maker } from '../maker';
import { closedRowLabel, expiryText } from '../servers';
import { openSettings } from '../settings-window';
import { MainController } from './main-controller';

const POWER_OFF = { background: '#fdb200', boxShadow: '0 0 0 15px rgba(253, 178, 0, 0.3)' };
const POWER_ON = { background: '#39d836', boxShadow: '0 0 0 15px rgba(57, 216, 54, 0.3)' };

export function MainScreen() {
  const rerender = useRerender();
  const [controller] = useState(() => new MainController(rerender));
  const onNameClick = useTenClicks(openSettings);

  useEffect(() => {
    controller.start();
    const onKey = (event: KeyboardEvent) => controller.keyPressed(event.key);
    window.addEventListener('keydown', onKey);
    return () => {
      window.removeEventListener('keydown', onKey);
      controller.dispose();
    };
  }, [controller]);

  const state = controller.state;
  return (
    <div className="screen main-screen">
      <div className="skyline" aria-hidden="true" />
      <nav className="icon-row">
        <button type="button" className="icon" aria-label="Log out" onClick={() => controller.askLogout(true)}>
          <LogoutIcon />
        </button>
        <button type="button" className="icon" aria-label="Test speed" onClick={() => void controller.testSpeed()}>
          <SpeedIcon />
        </button>
        <button
          type="button"
          className="icon"
          aria-label="Update subscription"
          onClick={() => void controller.refreshSubscription()}
        >
          <RefreshIcon />
        </button>
      </nav>
      <h1 className="product-name" onClick={onNameClick}>
        Nimbra VPN
      </h1>
      {state.advanced && <p className="advanced">Advanced</p>}
      <button
        type="button"
        className="power"
        aria-label="Power"
        aria-pressed={state.connected}
        style={state.connected ? POWER_ON : POWER_OFF}
        onClick={() => void controller.pressPower()}
      >
        <PowerIcon />
      </button>
      <p className="expiry">
        Expires: {expiryText(state.entries)}
        <a href={maker.tariffsPage} target="_blank" rel="noreferrer" aria-label="Tariffs">
          <WalletIcon />
        </a>
      </p>
      <ServerList
        options={controller.options()}
        open={state.listOpen}
        closedLabel={closedRowLabel(state.shown, state.entries)}
        onToggle={() => controller.toggleList()}
        onChoose={(option) => void controller.choose(option)}
      />
      {state.logoutQuestion && (
        <Overlay label="Log out">
          <p>Are you sure you want to log out?</p>
          <button type="button" onClick={() => void controller.logOut()}>
            Yes
          </button>
          <button type="button" onClick={() => controller.askLogout(false)}>
            No
          </button>
        </Overlay>
      )}
      {state.message.shown && (
        <TextBox label="Message" text={state.message.text} onClose={() => controller.closeMessage()} />
      )}
      {state.update && (
        <Overlay label="Update">
          <p>A new version is available!</p>
          <button type="button" onClick={() => controller.hideUpdate()}>
            Not now
          </button>
          <a className="button" href={maker.updatePage} target="_blank" rel="noreferrer">
            Update
          </a>
        </Overlay>
      )}
      {state.error.shown && (
        <TextBox label="Error" text={state.error.text} onClose={() => controller.closeError()} />
      )}
    </div>
  );
}
